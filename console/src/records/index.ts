// Every record exchanged with the Supervisor, under one import.

export * from './primitives';
export * from './tasks';
export * from './approvals';
export * from './events';
export * from './workers';
export * from './roster';
export * from './presets';
export * from './settings';
export * from './playbooks';
export * from './knowledge';
export * from './repos';
export * from './endpoints';
export * from './claude';
export * from './usage';
export * from './sandbox';

export * from './automations';
export * from './mailboxes';
export * from './tickets';
export * from './contacts';
export * from './extensions';
export * from './mcp';
export * from './documents';
export * from './guests';
export * from './devices';
export * from './audit';
export * from './builds';
export * from './deploys';
export * from './setup';
