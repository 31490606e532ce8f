import { z } from 'zod';
import { Timestamp, Url } from './primitives';

/** The wire protocol an endpoint speaks. */
export const EndpointStyle = z.enum(['openai-chat', 'openai-responses', 'anthropic-messages', 'ollama']);
export type EndpointStyle = z.infer<typeof EndpointStyle>;

/** A model server found on this machine. */
export const LocalServerKind = z.enum([
  'ollama',
  'lmstudio',
  'llamacpp',
  'vllm',
  'sglang',
  'localai',
  'jan',
  'openai-compatible',
]);
export type LocalServerKind = z.infer<typeof LocalServerKind>;

/** How the Supervisor authenticates to an endpoint: nothing, a vault secret or an environment variable. */
export const EndpointAuth = z.union([
  z.literal('none'),
  z.strictObject({ vault: z.string().min(1) }),
  z.strictObject({
    env: z.string().regex(/^[A-Za-z_][A-Za-z0-9_]*$/, { message: 'an environment variable name' }),
  }),
]);
export type EndpointAuth = z.infer<typeof EndpointAuth>;

export const EndpointHealth = z.object({
  ok: z.boolean(),
  latencyMs: z.number().min(0),
  error: z.string().optional(),
  models: z.array(z.string()),
  checkedAt: Timestamp,
});
export type EndpointHealth = z.infer<typeof EndpointHealth>;

export const Endpoint = z.object({
  name: z.string(),
  baseUrl: z.string(),
  style: EndpointStyle,
  tags: z.array(z.string()),
  health: EndpointHealth.nullable(),
});
export type Endpoint = z.infer<typeof Endpoint>;

export const DetectedEndpoint = z.object({
  url: z.string(),
  style: EndpointStyle,
  kind: LocalServerKind,
  models: z.array(z.string()),
});
export type DetectedEndpoint = z.infer<typeof DetectedEndpoint>;

export const DetectedEndpoints = z.object({ endpoints: z.array(DetectedEndpoint) });
export type DetectedEndpoints = z.infer<typeof DetectedEndpoints>;

export const EndpointProbeRequest = z.object({
  url: Url,
  auth: EndpointAuth.optional(),
});
export type EndpointProbeRequest = z.infer<typeof EndpointProbeRequest>;

export const EndpointProbe = z.object({
  ok: z.boolean(),
  error: z.string().nullable(),
  endpoint: DetectedEndpoint.nullable(),
});
export type EndpointProbe = z.infer<typeof EndpointProbe>;

export const EndpointRequest = z.object({
  name: z
    .string()
    .regex(/^[A-Za-z0-9._-]+$/, { message: 'letters, digits, ".", "_" and "-" only' })
    .max(64),
  url: Url,
  style: EndpointStyle.default('openai-chat'),
  auth: EndpointAuth.optional(),
  models: z.array(z.string().min(1).max(256)).max(20).optional(),
  coder: z.string().min(1).max(256).optional(),
});
export type EndpointRequest = z.infer<typeof EndpointRequest>;

export const SuccessRate = z.object({
  rate: z.number().min(0).max(1),
  trials: z.number().int().min(0),
});
export type SuccessRate = z.infer<typeof SuccessRate>;

/** A model's self-test results. */
export const QualificationReport = z.object({
  model: z.string(),
  nativeToolCalls: SuccessRate,
  recoveredToolCalls: SuccessRate,
  json: SuccessRate,
  editFormats: z.object({
    searchReplace: SuccessRate,
    unifiedDiff: SuccessRate,
    wholeFile: SuccessRate,
  }),
  tokensPerSecond: z.number().min(0).nullable(),
  contextTokens: z.number().int().min(0),
  durationMs: z.number().int().min(0),
  notes: z.array(z.string()),
});
export type QualificationReport = z.infer<typeof QualificationReport>;

export const QualificationState = z.enum(['running', 'succeeded', 'failed']);
export type QualificationState = z.infer<typeof QualificationState>;

export const Qualification = z.object({
  id: z.string(),
  // The model as "endpoint:model".
  ref: z.string(),
  state: QualificationState,
  report: QualificationReport.nullable(),
  error: z.string().nullable(),
  startedAt: Timestamp,
  endedAt: Timestamp.nullable(),
});
export type Qualification = z.infer<typeof Qualification>;

export const EndpointAdded = z.object({
  endpoint: Endpoint,
  // The text appended to the configuration file.
  appended: z.string(),
  coder: z.string().nullable(),
  qualifications: z.array(Qualification),
  warnings: z.array(z.string()),
  restartRequired: z.boolean(),
});
export type EndpointAdded = z.infer<typeof EndpointAdded>;

export { splitModelRef, type ModelRefParts } from './model-ref';
