import { z } from 'zod';
import { AuditEntry, Me, Schedule, Settings, SettingsState, SystemChecks, Wsl2Enable } from '../../records';
import { defineRoutes } from '../route-def';
import { PageQuery } from '../shapes';

const ImageSource = z.string().min(1).max(4096);

export const systemRoutes = defineRoutes({
  health: {
    method: 'GET',
    path: '/health',
    summary: 'Answers while the Supervisor runs, with its version.',
    response: z.object({ ok: z.literal(true), version: z.string() }),
  },
  restartSupervisor: {
    method: 'POST',
    path: '/system/restart',
    summary: 'Restarts the Supervisor process.',
    response: z.object({ restarting: z.literal(true) }),
  },
  systemChecks: {
    method: 'GET',
    path: '/system/checks',
    summary: 'Checks the machine for what agents need.',
    response: SystemChecks,
  },
  enableWsl2: {
    method: 'POST',
    path: '/system/wsl/enable',
    summary: 'Turns on the virtualisation layer the sandboxes need.',
    response: Wsl2Enable,
  },
  checkImageRelease: {
    method: 'GET',
    path: '/images/release',
    summary: 'Looks up the newest sandbox image release.',
    query: z.object({ source: ImageSource.optional() }),
    response: z.object({
      version: z.string(),
      images: z.array(z.object({ ref: z.string(), platform: z.string(), size: z.number() })),
    }),
  },
  updateImages: {
    method: 'POST',
    path: '/images/update',
    summary: 'Downloads and loads the sandbox images.',
    body: z.strictObject({ source: ImageSource.optional() }),
    response: z.object({ version: z.string(), loaded: z.array(z.string()) }),
  },
  getSettings: {
    method: 'GET',
    path: '/settings',
    summary: 'The settings with where each value comes from.',
    response: SettingsState,
  },
  saveSettings: {
    method: 'PUT',
    path: '/settings',
    summary: 'Saves the settings to settings.json.',
    body: Settings,
    response: SettingsState,
  },
  getAudit: {
    method: 'GET',
    path: '/audit',
    summary: 'Audit entries after `since`, oldest first.',
    query: PageQuery,
    response: z.object({ entries: z.array(AuditEntry) }),
  },
  listSchedules: {
    method: 'GET',
    path: '/schedules',
    summary: 'The scheduled tasks.',
    response: z.object({ schedules: z.array(Schedule) }),
  },
  getMe: {
    method: 'GET',
    path: '/me',
    summary: 'Whom the caller acts for.',
    response: Me,
  },
});
