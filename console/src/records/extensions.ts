import { z } from 'zod';
import { Timestamp } from './primitives';
import { MCP_NAME_MESSAGE, MCP_NAME_PATTERN, McpServerConfig } from './mcp';
import { isSemverRange } from './semver-range';

export * from './semver-range';

// Extensions: the manifest a package ships, and the records of installed and
// pending extensions. An install waits for the user to approve its permissions;
// an update waits only when it asks for more.

/** Where an extension's code for a point runs. */
export const ExtensionPlacement = z.enum(['sandbox', 'supervisor', 'ui']);
export type ExtensionPlacement = z.infer<typeof ExtensionPlacement>;

export const EXTENSION_POINT_PLACEMENT = {
  'model-provider': 'supervisor',
  tool: 'sandbox',
  'file-extractor': 'sandbox',
  'git-host': 'supervisor',
  tracker: 'supervisor',
  notifier: 'supervisor',
  playbook: 'sandbox',
  'routing-strategy': 'supervisor',
  'policy-rule-pack': 'supervisor',
  hook: 'sandbox',
  'sandbox-backend': 'supervisor',
  'ui-panel': 'ui',
  'trigger-source': 'supervisor',
  'build-executor': 'supervisor',
  deployer: 'supervisor',
} as const satisfies Record<string, ExtensionPlacement>;

export const ExtensionPoint = z.enum(
  Object.keys(EXTENSION_POINT_PLACEMENT) as [
    keyof typeof EXTENSION_POINT_PLACEMENT,
    ...(keyof typeof EXTENSION_POINT_PLACEMENT)[],
  ],
);
export type ExtensionPoint = z.infer<typeof ExtensionPoint>;

export const PACKAGE_NAME_PATTERN = /^(?:@[a-z0-9][a-z0-9._-]*\/)?[a-z0-9][a-z0-9._-]*$/;
export const SEMVER_VERSION_PATTERN =
  /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-[0-9A-Za-z.-]+)?(?:\+[0-9A-Za-z.-]+)?$/;

export const PackageName = z.string().regex(PACKAGE_NAME_PATTERN, 'must be an npm-style package name');
export const SemverVersion = z.string().regex(SEMVER_VERSION_PATTERN, 'must be a semver version');

const RELATIVE_PATH_MESSAGE = 'must be a relative path inside the extension';

/** True for a path that stays inside the extension's folder. */
export function isExtensionPath(path: string): boolean {
  return path.length > 0 && !path.startsWith('/') && !path.split(/[/\\]/).includes('..');
}

export const ExtensionPath = z.string().refine(isExtensionPath, { message: RELATIVE_PATH_MESSAGE });
export type ExtensionPath = z.infer<typeof ExtensionPath>;

export const NETWORK_HOST_PATTERN =
  /^(?:\*\.)?[a-z0-9]([a-z0-9-]*[a-z0-9])?(?:\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*(?::\d{1,5})?$/;

export const ExtensionFilePermissions = z.strictObject({
  read: z.array(z.string().min(1)).default(() => []),
  write: z.array(z.string().min(1)).default(() => []),
});
export type ExtensionFilePermissions = z.infer<typeof ExtensionFilePermissions>;

export const ExtensionPermissions = z.strictObject({
  network: z
    .array(z.string().regex(NETWORK_HOST_PATTERN, 'must be a lowercase host, host:port or *.domain'))
    .default(() => []),
  files: ExtensionFilePermissions.default(() => ({ read: [], write: [] })),
  secrets: z.array(z.string().min(1)).default(() => []),
  supervisorApis: z.array(z.string().min(1)).default(() => []),
});
export type ExtensionPermissions = z.infer<typeof ExtensionPermissions>;

export function noPermissions(): ExtensionPermissions {
  return { network: [], files: { read: [], write: [] }, secrets: [], supervisorApis: [] };
}

const ContributedMcpServers = z.record(z.string(), McpServerConfig).superRefine((servers, ctx) => {
  for (const name of Object.keys(servers)) {
    if (!MCP_NAME_PATTERN.test(name)) {
      ctx.addIssue({ code: 'custom', message: MCP_NAME_MESSAGE, path: [name], input: name });
    }
  }
});

export const ExtensionContributes = z.strictObject({
  mcpServers: ContributedMcpServers.optional(),
  skills: z.array(ExtensionPath).optional(),
  commands: z.array(ExtensionPath).optional(),
  agents: z.array(ExtensionPath).optional(),
  hooks: ExtensionPath.optional(),
});
export type ExtensionContributes = z.infer<typeof ExtensionContributes>;

export type ContributionName = keyof ExtensionContributes;

/** The point each present contribution needs; an empty contribution needs none. */
export function contributedPoints(
  contributes: ExtensionContributes,
): Partial<Record<ContributionName, ExtensionPoint>> {
  const needs: Partial<Record<ContributionName, ExtensionPoint>> = {};
  if (contributes.mcpServers && Object.keys(contributes.mcpServers).length > 0) needs.mcpServers = 'tool';
  if (contributes.skills && contributes.skills.length > 0) needs.skills = 'playbook';
  if (contributes.commands && contributes.commands.length > 0) needs.commands = 'playbook';
  if (contributes.agents && contributes.agents.length > 0) needs.agents = 'playbook';
  if (contributes.hooks !== undefined) needs.hooks = 'hook';
  return needs;
}

export const ExtensionManifest = z
  .strictObject({
    id: PackageName,
    version: SemverVersion,
    displayName: z.string().min(1).optional(),
    description: z.string().optional(),
    // The product versions the extension works with.
    pelkrow: z.string().min(1).refine(isSemverRange, { message: 'must be a semver range' }),
    points: z.array(ExtensionPoint).min(1),
    entry: z.partialRecord(ExtensionPoint, ExtensionPath),
    permissions: ExtensionPermissions.default(noPermissions),
    contributes: ExtensionContributes.optional(),
  })
  .superRefine((manifest, ctx) => {
    const declared = new Set<ExtensionPoint>(manifest.points);
    const needed = contributedPoints(manifest.contributes ?? {});
    const neededPoints = new Set(Object.values(needed));
    for (const [name, point] of Object.entries(needed)) {
      if (!declared.has(point)) {
        ctx.addIssue({
          code: 'custom',
          message: `contributes ${name}, so it must declare the "${point}" point`,
          path: ['contributes', name],
          input: manifest.contributes,
        });
      }
    }
    for (const point of declared) {
      if (manifest.entry[point] === undefined && !neededPoints.has(point)) {
        ctx.addIssue({
          code: 'custom',
          message: `missing entry for declared point "${point}"`,
          path: ['entry', point],
          input: manifest.entry,
        });
      }
    }
    for (const point of Object.keys(manifest.entry) as ExtensionPoint[]) {
      if (!declared.has(point)) {
        ctx.addIssue({
          code: 'custom',
          message: `entry given for undeclared point "${point}"`,
          path: ['entry', point],
          input: manifest.entry,
        });
      }
    }
  });
export type ExtensionManifest = z.infer<typeof ExtensionManifest>;

/** What was installed: a native extension or one of the foreign formats it can read. */
export const ExtensionFormat = z.enum(['pelkrow', 'claude-plugin', 'agent-skills', 'mcp-config', 'mcp-server']);
export type ExtensionFormat = z.infer<typeof ExtensionFormat>;

const Text = z.string().min(1);

export const ExtensionSource = z.discriminatedUnion('kind', [
  z.object({ kind: z.literal('path'), path: Text }),
  z.object({ kind: z.literal('git'), url: Text, ref: z.string().nullable() }),
  z.object({ kind: z.literal('npm'), name: Text, version: Text }),
  z.object({ kind: z.literal('index'), name: Text, version: z.string().nullable() }),
  z.object({ kind: z.literal('claude-plugin'), id: Text }),
  z.object({ kind: z.literal('marketplace'), location: Text, plugin: Text }),
  z.object({ kind: z.literal('builtin'), name: Text }),
  z.object({ kind: z.literal('mcp'), name: Text }),
]);
export type ExtensionSource = z.infer<typeof ExtensionSource>;

export const ExtensionEnablement = z.object({
  global: z.boolean(),
  repos: z.record(z.string(), z.boolean()),
  guests: z.record(z.string(), z.boolean()),
});
export type ExtensionEnablement = z.infer<typeof ExtensionEnablement>;

export const ExtensionCode = z.object({
  point: ExtensionPoint,
  placement: ExtensionPlacement,
});
export type ExtensionCode = z.infer<typeof ExtensionCode>;

export const ExtensionContents = z.object({
  points: z.array(ExtensionPoint),
  mcpServers: z.array(z.string()),
  skills: z.int().min(0),
  commands: z.int().min(0),
  agents: z.int().min(0),
  hooks: z.boolean(),
  code: z.array(ExtensionCode),
});
export type ExtensionContents = z.infer<typeof ExtensionContents>;

const extensionShared = {
  extensionId: z.string(),
  version: z.string(),
  displayName: z.string().nullable(),
  description: z.string().nullable(),
  format: ExtensionFormat,
  source: ExtensionSource,
  resolved: z.string(),
  integrity: z.string(),
  contributes: ExtensionContents,
  report: z.array(z.string()),
};

export const Extension = z.object({
  ...extensionShared,
  // As approved.
  permissions: ExtensionPermissions,
  enablement: ExtensionEnablement,
  installedAt: Timestamp,
  updatedAt: Timestamp,
});
export type Extension = z.infer<typeof Extension>;

export const PendingExtension = z.object({
  id: z.string(),
  ...extensionShared,
  // Everything it asks for, and what goes beyond the permissions approved so far.
  requested: ExtensionPermissions,
  added: ExtensionPermissions,
  replaces: z.string().nullable(),
  repo: z.string().nullable(),
  createdAt: Timestamp,
});
export type PendingExtension = z.infer<typeof PendingExtension>;

export const ExtensionList = z.object({
  extensions: z.array(Extension),
  pending: z.array(PendingExtension),
});
export type ExtensionList = z.infer<typeof ExtensionList>;

export const ExtensionInstallRequest = z.object({
  spec: z.string().trim().min(1).max(2000),
  repo: z.string().min(1).optional(),
});
export type ExtensionInstallRequest = z.infer<typeof ExtensionInstallRequest>;

/** Without `spec` the extension is fetched again from where it came from. */
export const ExtensionUpdateRequest = z.object({
  spec: z.string().trim().min(1).max(2000).optional(),
});
export type ExtensionUpdateRequest = z.infer<typeof ExtensionUpdateRequest>;

export const ExtensionInstallResult = z.object({
  pending: PendingExtension.nullable(),
  extension: Extension.nullable(),
});
export type ExtensionInstallResult = z.infer<typeof ExtensionInstallResult>;

export const ExtensionScope = z.enum(['global', 'repo', 'guest']);
export type ExtensionScope = z.infer<typeof ExtensionScope>;

export const ExtensionSwitch = z
  .object({
    scope: ExtensionScope,
    // The repository or guest.
    name: z.string().min(1).optional(),
    enabled: z.boolean(),
  })
  .refine((s) => s.scope === 'global' || s.name !== undefined, {
    message: 'repo and guest scopes need a name',
    path: ['name'],
  });
export type ExtensionSwitch = z.infer<typeof ExtensionSwitch>;
