import { z } from 'zod';
import { EndpointStyle } from './endpoints';
import { KnowledgeSource } from './knowledge';
import { Timestamp, Url } from './primitives';
import { GatesReport } from './tasks';

/** Fixed paths inside an agent's sandbox. */
export const SandboxPaths = {
  workspace: '/workspace',
  scratch: '/tmp/pelkrow',
  runtimeEntry: '/opt/pelkrow/agent-runtime.mjs',
  mcpEntry: '/opt/pelkrow/mcp-server.mjs',
  mcpConfig: '/tmp/pelkrow/mcp.json',
  userClaude: '/tmp/pelkrow/user-claude',
  mcpServers: '/tmp/pelkrow/mcp-servers.json',
  codeIndex: '/tmp/pelkrow/code-index.json',
  extensions: '/tmp/pelkrow/extensions',
  extensionHost: '/opt/pelkrow/extension-host.mjs',
  extractWorker: '/opt/pelkrow/extract-worker.mjs',
  documents: '/tmp/pelkrow/documents',
  browserCheck: '/opt/pelkrow/browser-check.mjs',
  browser: '/tmp/pelkrow/browser',
} as const;
export type SandboxPathKey = keyof typeof SandboxPaths;

/** A sandbox path as people read it: relative to the workspace when inside it. */
export function workspaceRelativePath(path: string): string {
  const prefix = `${SandboxPaths.workspace}/`;
  return path.startsWith(prefix) ? path.slice(prefix.length) : path;
}

// ---- Records of the Supervisor's side ------------------------------------
// The page carries these for a whole contract but never validates with them.

/** A repository's brief, gate commands and agent environments. */
export const ProjectProfile = z.object({
  brief: z.string(),
  gates: z.array(
    z.object({
      name: z.string(),
      command: z.string(),
      timeoutMs: z.number().int().positive(),
    }),
  ),
  coderEnv: z.record(z.string(), z.string()).nullable(),
  reviewerEnv: z.record(z.string(), z.string()).nullable(),
});
export type ProjectProfile = z.infer<typeof ProjectProfile>;

/** A knowledge note as a job carries it. */
export const KnowledgeItem = z.object({
  title: z.string(),
  text: z.string(),
  source: KnowledgeSource,
});
export type KnowledgeItem = z.infer<typeof KnowledgeItem>;

/** What a reviewing agent is given. */
export const ReviewPacket = z.object({
  brief: z.string(),
  diff: z.string(),
  gates: GatesReport,
  attempts: z.string().default(''),
  round: z.number().int().positive().default(1),
});
export type ReviewPacket = z.infer<typeof ReviewPacket>;

/** A coding job; on its own it may leave out `mode`. */
export const CodeJob = z.object({
  mode: z.literal('code').default('code'),
  taskId: z.string(),
  prompt: z.string().min(1),
  checks: z.array(z.string()).default([]),
  feedback: z.string().optional(),
  readOnly: z.boolean().default(false),
  knowledge: z.array(KnowledgeItem).optional(),
  instructions: z.string().max(16000).optional(),
  tools: z.array(z.string()).optional(),
});
export type CodeJob = z.infer<typeof CodeJob>;

export const ReviewJob = z.object({
  mode: z.literal('review'),
  taskId: z.string(),
  packet: ReviewPacket,
});
export type ReviewJob = z.infer<typeof ReviewJob>;

export const QualifyJob = z.object({
  mode: z.literal('qualify'),
  taskId: z.string(),
  maxContextTokens: z.number().int().positive().default(32000),
});
export type QualifyJob = z.infer<typeof QualifyJob>;

// Inside the union `mode` is required: a job without one is refused rather
// than taken for a coding job.
export const AgentJob = z.discriminatedUnion('mode', [
  CodeJob.extend({ mode: z.literal('code') }),
  ReviewJob,
  QualifyJob,
]);
export type AgentJob = z.infer<typeof AgentJob>;

/** A control message to a running agent. */
export const AgentControl = z.discriminatedUnion('type', [
  z.object({ type: z.literal('steer'), text: z.string().min(1), id: z.string().min(1).optional() }),
  z.object({ type: z.literal('pause') }),
  z.object({ type: z.literal('cancel_follow_up'), id: z.string().min(1) }),
]);
export type AgentControl = z.infer<typeof AgentControl>;

/** An endpoint with its credentials, as configured. */
export const EndpointConfig = z.object({
  name: z.string().min(1),
  baseUrl: Url,
  style: EndpointStyle,
  auth: z.discriminatedUnion('type', [
    z.object({ type: z.literal('none') }),
    z.object({ type: z.literal('bearer'), token: z.string().min(1) }),
    z.object({ type: z.literal('header'), name: z.string().min(1), value: z.string() }),
  ]),
  timeoutMs: z.number().int().positive(),
});
export type EndpointConfig = z.infer<typeof EndpointConfig>;

export const EgressPolicy = z.object({
  allow: z.array(z.string().min(1)),
});
export type EgressPolicy = z.infer<typeof EgressPolicy>;

export const ModelAccessConfig = z.object({
  endpoints: z.array(EndpointConfig),
  egress: EgressPolicy,
});
export type ModelAccessConfig = z.infer<typeof ModelAccessConfig>;

export const TaskAccessGrant = z.object({
  token: z.string().min(32),
  taskId: z.string().min(1),
  models: z.array(z.string().min(1)),
  egressAllow: z.array(z.string().min(1)).default([]),
});
export type TaskAccessGrant = z.infer<typeof TaskAccessGrant>;

export const EndpointStatusEvent = z.object({
  seq: z.number().int().positive(),
  at: Timestamp,
  taskId: z.string().nullable(),
  endpoint: z.string(),
  status: z.number().int(),
  resetAt: Timestamp.nullable(),
});
export type EndpointStatusEvent = z.infer<typeof EndpointStatusEvent>;

export const EndpointStatusLog = z.object({
  events: z.array(EndpointStatusEvent),
  oldestSeq: z.number().int().min(0).optional(),
});
export type EndpointStatusLog = z.infer<typeof EndpointStatusLog>;

export const WindowProbeRequest = z.object({
  endpoint: z.string().min(1),
  model: z.string().min(1),
});
export type WindowProbeRequest = z.infer<typeof WindowProbeRequest>;

export const WindowProbeResult = z.object({
  ok: z.boolean(),
  status: z.number().int(),
  resetAt: Timestamp.nullable(),
  utilization: z.number().min(0).nullish(),
});
export type WindowProbeResult = z.infer<typeof WindowProbeResult>;
