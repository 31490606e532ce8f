import { describe, expect, it } from 'vitest';
import { McpConfigFile, McpServerConfig, McpServerName, McpServerRequest } from './mcp';

type Parsed = { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } };
const issues = (r: Parsed) => (r.error?.issues ?? []).map((i) => `${i.path.join('.')}: ${i.message}`);

describe('McpServerConfig', () => {
  it('reads a server without a type as a local process and fills its lists', () => {
    expect(McpServerConfig.parse({ command: 'db-mcp' })).toEqual({ command: 'db-mcp', args: [], env: {} });
  });

  it('reads http and sse servers as remote ones', () => {
    expect(McpServerConfig.parse({ type: 'sse', url: 'https://x/sse' })).toEqual({
      type: 'sse',
      url: 'https://x/sse',
      headers: {},
    });
  });

  it.each([{ type: 'stdio', url: 'https://x' }, { url: 'https://x' }, { type: 'http', url: '' }, { command: '' }])(
    'refuses %j',
    (value) => {
      expect(McpServerConfig.safeParse(value).success).toBe(false);
    },
  );
});

describe('McpConfigFile', () => {
  it('keeps members it does not name and defaults the server map', () => {
    expect(McpConfigFile.parse({ version: 2 })).toEqual({ version: 2, mcpServers: {} });
  });
});

describe('McpServerName', () => {
  it.each([
    ['db.local_1-x', []],
    ['pelkrow', [': "pelkrow" is the name of Pelkrow\'s own MCP server']],
    ['my db', [': letters, digits, ".", "_" and "-" only']],
  ])('%s', (name, expected) => {
    expect(issues(McpServerName.safeParse(name))).toEqual(expected);
  });
});

describe('McpServerRequest', () => {
  const server = { command: 'db-mcp' };

  it('fills fromProject and allowHosts', () => {
    expect(McpServerRequest.parse({ name: 'db', server })).toEqual({
      name: 'db',
      server: { command: 'db-mcp', args: [], env: {} },
      fromProject: false,
      allowHosts: [],
    });
  });

  it.each([
    [{ name: 'db', repo: 'shell', fromProject: true }, []],
    [{ name: 'db', server, fromProject: true, repo: 'shell' }, [': give either a server or fromProject']],
    [{ name: 'db' }, [': give either a server or fromProject']],
    [{ name: 'db', fromProject: true }, ['repo: fromProject needs the repo']],
    [{ name: 'db', server, fromProject: true }, [': give either a server or fromProject', 'repo: fromProject needs the repo']],
    [{ name: 'pelkrow', server }, ['name: "pelkrow" is the name of Pelkrow\'s own MCP server']],
    [{ name: 'db', server, allowHosts: [''] }, ['allowHosts.0: Too small: expected string to have >=1 characters']],
  ])('%j', (body, expected) => {
    expect(issues(McpServerRequest.safeParse(body))).toEqual(expected);
  });
});
