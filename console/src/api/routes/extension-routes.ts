import { z } from 'zod';
import {
  Extension,
  ExtensionInstallRequest,
  ExtensionInstallResult,
  ExtensionList,
  ExtensionSwitch,
  ExtensionUpdateRequest,
  McpServer,
  McpServerRequest,
  Ok,
} from '../../records';
import { defineRoutes } from '../route-def';
import { IdParam, NonEmpty } from '../shapes';

const McpNameParam = z.object({
  name: z
    .string()
    .regex(/^[\w.-]+$/)
    .refine((name) => name !== 'pelkrow'),
});

export const extensionRoutes = defineRoutes({
  listExtensions: {
    method: 'GET',
    path: '/extensions',
    summary: 'Installed and pending extensions.',
    response: ExtensionList,
  },
  installExtension: {
    method: 'POST',
    path: '/extensions',
    summary: 'Installs an extension, or queues it for approval.',
    body: ExtensionInstallRequest,
    response: ExtensionInstallResult,
  },
  approveExtension: {
    method: 'POST',
    path: '/extensions/pending/:id/approve',
    summary: 'Approves a pending extension.',
    params: IdParam,
    response: Extension,
  },
  rejectExtension: {
    method: 'POST',
    path: '/extensions/pending/:id/reject',
    summary: 'Rejects a pending extension.',
    params: IdParam,
    response: Ok,
  },
  updateExtension: {
    method: 'POST',
    path: '/extensions/:id/update',
    summary: 'Updates an extension.',
    params: IdParam,
    body: ExtensionUpdateRequest,
    response: ExtensionInstallResult,
  },
  setExtensionEnabled: {
    method: 'POST',
    path: '/extensions/:id/enabled',
    summary: 'Turns an extension on or off.',
    params: IdParam,
    body: ExtensionSwitch,
    response: Extension,
  },
  removeExtension: {
    method: 'DELETE',
    path: '/extensions/:id',
    summary: 'Removes an extension.',
    params: IdParam,
    response: Ok,
  },
  listMcpServers: {
    method: 'GET',
    path: '/mcp/servers',
    summary: 'MCP servers, optionally with those of one repo.',
    query: z.object({ repo: NonEmpty.optional() }),
    response: z.object({ servers: z.array(McpServer) }),
  },
  addMcpServer: {
    method: 'POST',
    path: '/mcp/servers',
    summary: 'Adds an MCP server.',
    body: McpServerRequest,
    response: Extension,
  },
  removeMcpServer: {
    method: 'DELETE',
    path: '/mcp/servers/:name',
    summary: 'Removes an MCP server.',
    params: McpNameParam,
    response: Ok,
  },
});
