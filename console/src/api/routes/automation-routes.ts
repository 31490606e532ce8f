import { z } from 'zod';
import {
  Automation,
  AutomationName,
  AutomationRun,
  AutomationTestRequest,
  AutomationTestResult,
  Build,
  BuildRequest,
  Deployment,
  DeploymentRequest,
  Environment,
  EnvironmentName,
  Mailbox,
  MailboxAdded,
  MailboxOAuth,
  MailboxRequest,
  MailboxSignIn,
  MailboxSignInFinish,
  MailboxSignInRequest,
} from '../../records';
import { defineRoutes } from '../route-def';
import { IdParam, NonEmpty, QueryFlag, ShortId, queryInt } from '../shapes';

/** A pasted mail of at most 10 MiB characters, plus room for the rest of the request. */
export const TEST_AUTOMATION_BODY_LIMIT = 10485760 + 65536;

const NameParam = z.object({ name: z.string().regex(/^[A-Za-z0-9][\w.-]{0,63}$/) });
const SignInParam = NameParam.extend({ id: ShortId });

export const automationRoutes = defineRoutes({
  listAutomations: {
    method: 'GET',
    path: '/automations',
    summary: 'The automations of the configuration file.',
    response: z.object({ automations: z.array(Automation) }),
  },
  listAutomationRuns: {
    method: 'GET',
    path: '/automations/runs',
    summary: 'Automation runs, newest first.',
    query: z.object({
      automation: AutomationName.optional(),
      all: QueryFlag.optional(),
      limit: queryInt(1, 500).default(50),
    }),
    response: z.object({ runs: z.array(AutomationRun) }),
  },
  testAutomation: {
    method: 'POST',
    path: '/automations/:name/test',
    summary: 'Dry-runs an automation on a mail.',
    params: NameParam,
    body: AutomationTestRequest,
    response: z.object({ results: z.array(AutomationTestResult) }),
    bodyLimit: TEST_AUTOMATION_BODY_LIMIT,
  },
  pauseAutomation: {
    method: 'POST',
    path: '/automations/:name/pause',
    summary: 'Pauses an automation.',
    params: NameParam,
    response: Automation,
  },
  resumeAutomation: {
    method: 'POST',
    path: '/automations/:name/resume',
    summary: 'Resumes an automation.',
    params: NameParam,
    response: Automation,
  },
  listMailboxes: {
    method: 'GET',
    path: '/mailboxes',
    summary: 'The mailboxes automations read.',
    response: z.object({ mailboxes: z.array(Mailbox) }),
  },
  addMailbox: {
    method: 'POST',
    path: '/mailboxes',
    summary: 'Adds a mailbox.',
    body: MailboxRequest,
    response: MailboxAdded,
  },
  startMailboxSignIn: {
    method: 'POST',
    path: '/mailboxes/:name/sign-in',
    summary: 'Starts signing a mailbox in.',
    params: NameParam,
    body: MailboxSignInRequest,
    response: MailboxSignIn,
  },
  getMailboxSignIn: {
    method: 'GET',
    path: '/mailboxes/:name/sign-in/:id',
    summary: 'Where a mailbox sign-in stands.',
    params: SignInParam,
    response: MailboxSignIn,
  },
  finishMailboxSignIn: {
    method: 'POST',
    path: '/mailboxes/:name/sign-in/:id/finish',
    summary: 'Finishes a mailbox sign-in.',
    params: SignInParam,
    body: MailboxSignInFinish,
    response: MailboxSignIn,
  },
  cancelMailboxSignIn: {
    method: 'DELETE',
    path: '/mailboxes/:name/sign-in/:id',
    summary: 'Cancels a mailbox sign-in.',
    params: SignInParam,
    response: MailboxSignIn,
  },
  getMailboxOAuth: {
    method: 'GET',
    path: '/mailboxes/:name/oauth',
    summary: "A mailbox's sign-in state.",
    params: NameParam,
    response: MailboxOAuth,
  },
  signOutMailbox: {
    method: 'DELETE',
    path: '/mailboxes/:name/oauth',
    summary: 'Signs a mailbox out.',
    params: NameParam,
    response: MailboxOAuth,
  },
});

export const shipRoutes = defineRoutes({
  listBuilds: {
    method: 'GET',
    path: '/builds',
    summary: 'Builds, newest first.',
    query: z.object({ repo: NonEmpty.optional(), limit: queryInt(1, 500).default(50) }),
    response: z.object({ builds: z.array(Build) }),
  },
  getBuild: {
    method: 'GET',
    path: '/builds/:id',
    summary: 'One build.',
    params: IdParam,
    response: Build,
  },
  createBuild: {
    method: 'POST',
    path: '/builds',
    summary: 'Starts a build.',
    body: BuildRequest,
    response: Build,
  },
  listDeployments: {
    method: 'GET',
    path: '/deployments',
    summary: 'Deployments, newest first.',
    query: z.object({
      repo: NonEmpty.optional(),
      environment: EnvironmentName.optional(),
      limit: queryInt(1, 500).default(50),
    }),
    response: z.object({ deployments: z.array(Deployment) }),
  },
  getDeployment: {
    method: 'GET',
    path: '/deployments/:id',
    summary: 'One deployment.',
    params: IdParam,
    response: Deployment,
  },
  createDeployment: {
    method: 'POST',
    path: '/deployments',
    summary: 'Asks for a deployment.',
    body: DeploymentRequest,
    response: Deployment,
  },
  listEnvironments: {
    method: 'GET',
    path: '/environments',
    summary: 'The deployment environments.',
    response: z.object({ environments: z.array(Environment) }),
  },
});
