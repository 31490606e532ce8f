import { z } from 'zod';

// MCP servers: how one is started or reached, the configuration documents that
// list them, and the servers a repository's tasks get.

export const MCP_NAME_PATTERN = /^[\w.-]+$/;
export const MCP_NAME_MESSAGE = 'letters, digits, ".", "_" and "-" only';
/** Pelkrow's own MCP server; nothing else may take its name. */
export const OWN_MCP_SERVER_NAME = 'pelkrow';

export const McpLocalServer = z.object({
  type: z.literal('stdio').optional(),
  command: z.string().min(1),
  args: z.array(z.string()).default(() => []),
  env: z.record(z.string(), z.string()).default(() => ({})),
});
export type McpLocalServer = z.infer<typeof McpLocalServer>;

export const McpRemoteServer = z.object({
  type: z.enum(['http', 'sse']),
  url: z.string().min(1),
  headers: z.record(z.string(), z.string()).default(() => ({})),
});
export type McpRemoteServer = z.infer<typeof McpRemoteServer>;

/** A local process is tried first: its `type` may be left out. */
export const McpServerConfig = z.union([McpLocalServer, McpRemoteServer]);
export type McpServerConfig = z.infer<typeof McpServerConfig>;

/** A document such as a project's .mcp.json; members besides `mcpServers` are kept. */
export const McpConfigFile = z.looseObject({
  mcpServers: z.record(z.string(), z.unknown()).default(() => ({})),
});
export type McpConfigFile = z.infer<typeof McpConfigFile>;

export const McpServerOrigin = z.enum(['pelkrow', 'extension', 'mcp.json']);
export type McpServerOrigin = z.infer<typeof McpServerOrigin>;

export const McpServerName = z
  .string()
  .regex(MCP_NAME_PATTERN, MCP_NAME_MESSAGE)
  .refine((name) => name !== OWN_MCP_SERVER_NAME, {
    message: `"${OWN_MCP_SERVER_NAME}" is the name of Pelkrow's own MCP server`,
  });
export type McpServerName = z.infer<typeof McpServerName>;

export const McpTransport = z.enum(['stdio', 'http', 'sse']);
export type McpTransport = z.infer<typeof McpTransport>;

export const McpServer = z.object({
  name: z.string(),
  repo: z.string().nullable(),
  origin: McpServerOrigin,
  extensionId: z.string().nullable(),
  transport: McpTransport,
  target: z.string(),
  hosts: z.array(z.string()),
  secrets: z.array(z.string()),
  enabled: z.boolean(),
  note: z.string().nullable(),
});
export type McpServer = z.infer<typeof McpServer>;

/**
 * Attaches a server to one repository (or to all) and approves its hosts and
 * secrets in the same step.
 */
export const McpServerRequest = z
  .object({
    name: McpServerName,
    repo: z.string().min(1).optional(),
    server: McpServerConfig.optional(),
    // Take the server from the repository's own MCP configuration.
    fromProject: z.boolean().default(false),
    allowHosts: z.array(z.string().min(1)).default(() => []),
  })
  .refine((r) => (r.server !== undefined) !== r.fromProject, {
    message: 'give either a server or fromProject',
  })
  .refine((r) => !r.fromProject || r.repo !== undefined, {
    message: 'fromProject needs the repo',
    path: ['repo'],
  });
export type McpServerRequest = z.infer<typeof McpServerRequest>;
