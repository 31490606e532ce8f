import { z } from 'zod';
import {
  ApiKeyRequest,
  BrowserLogin,
  ClaudeAccounts,
  ClaudeAccountsUpdate,
  ClaudeLoginSandbox,
  ClaudeLoginStatus,
  ClaudeSettings,
  ClaudeSettingsUpdate,
  Ok,
  SignInCode,
} from '../../records';
import { defineRoutes } from '../route-def';
import { IdParam, NonEmpty } from '../shapes';

const AccountParam = z.object({ name: z.string().regex(/^[a-z0-9][a-z0-9_-]{0,23}$/) });
const AccountLoginParam = AccountParam.extend({ id: NonEmpty });

export const claudeRoutes = defineRoutes({
  startClaudeLogin: {
    method: 'POST',
    path: '/claude/login',
    summary: 'Starts a terminal login sandbox.',
    response: ClaudeLoginSandbox,
  },
  finishClaudeLogin: {
    method: 'DELETE',
    path: '/claude/login/:id',
    summary: 'Ends a terminal login sandbox.',
    params: IdParam,
    response: Ok,
  },
  claudeStatus: {
    method: 'GET',
    path: '/claude/status',
    summary: 'Whether Claude is signed in.',
    response: ClaudeLoginStatus,
  },
  claudeLogout: {
    method: 'POST',
    path: '/claude/logout',
    summary: 'Signs Claude out.',
    response: ClaudeLoginStatus,
  },
  getClaude: {
    method: 'GET',
    path: '/claude',
    summary: 'The Claude settings.',
    response: ClaudeSettings,
  },
  saveClaude: {
    method: 'PUT',
    path: '/claude',
    summary: 'Saves the Claude settings.',
    body: ClaudeSettingsUpdate,
    response: ClaudeSettings,
  },
  startClaudeBrowserLogin: {
    method: 'POST',
    path: '/claude/login/browser',
    summary: 'Starts a browser sign-in.',
    response: BrowserLogin,
  },
  submitClaudeCode: {
    method: 'POST',
    path: '/claude/login/:id/code',
    summary: 'Finishes a browser sign-in with its code.',
    params: IdParam,
    body: SignInCode,
    response: ClaudeLoginStatus,
  },
  setClaudeApiKey: {
    method: 'PUT',
    path: '/claude/api-key',
    summary: 'Stores the Claude API key.',
    body: ApiKeyRequest,
    response: ClaudeSettings,
  },
  deleteClaudeApiKey: {
    method: 'DELETE',
    path: '/claude/api-key',
    summary: 'Forgets the Claude API key.',
    response: ClaudeSettings,
  },
  getClaudeAccounts: {
    method: 'GET',
    path: '/claude/accounts',
    summary: 'The Claude account pool.',
    response: ClaudeAccounts,
  },
  saveClaudeAccounts: {
    method: 'PUT',
    path: '/claude/accounts',
    summary: 'Saves the Claude account pool.',
    body: ClaudeAccountsUpdate,
    response: ClaudeAccounts,
  },
  claudeAccountStatus: {
    method: 'GET',
    path: '/claude/accounts/:name/status',
    summary: 'Whether one account is signed in.',
    params: AccountParam,
    response: ClaudeLoginStatus,
  },
  startClaudeAccountLogin: {
    method: 'POST',
    path: '/claude/accounts/:name/login/browser',
    summary: 'Starts a browser sign-in for one account.',
    params: AccountParam,
    response: BrowserLogin,
  },
  submitClaudeAccountCode: {
    method: 'POST',
    path: '/claude/accounts/:name/login/:id/code',
    summary: "Finishes one account's browser sign-in.",
    params: AccountLoginParam,
    body: SignInCode,
    response: ClaudeLoginStatus,
  },
  claudeAccountLogout: {
    method: 'POST',
    path: '/claude/accounts/:name/logout',
    summary: 'Signs one account out.',
    params: AccountParam,
    response: ClaudeLoginStatus,
  },
  setClaudeAccountApiKey: {
    method: 'PUT',
    path: '/claude/accounts/:name/api-key',
    summary: "Stores one account's API key.",
    params: AccountParam,
    body: ApiKeyRequest,
    response: ClaudeAccounts,
  },
  deleteClaudeAccountApiKey: {
    method: 'DELETE',
    path: '/claude/accounts/:name/api-key',
    summary: "Forgets one account's API key.",
    params: AccountParam,
    response: ClaudeAccounts,
  },
});
