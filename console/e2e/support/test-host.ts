import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { REPO_ROOT, STANDIN_NODE, STANDIN_ROOT, tempDir, waitFor } from './standin';

// The shell's loopback server with its real guard, run by the test host binary. It prints
// "session-link: <url>" once it serves; the Supervisor it may start is the stand-in, found
// as a source checkout through PELKROW_REPO_ROOT.

// PELKROW_TEST_HOST names a binary of another build folder.
export const TEST_HOST =
  process.env.PELKROW_TEST_HOST ?? path.join(REPO_ROOT, 'build', 'default', 'testing', 'test-host', 'pelkrow-test-host');

export interface RunningHost {
  home: string;
  /** The one-time link that sets the session cookie. */
  sessionLink: string;
  /** The console's address: the link's origin. */
  origin: string;
  output(): string;
  /** Ends the host and waits until the Supervisor it started is gone too. */
  stop(): Promise<void>;
}

export async function startTestHost(env: Record<string, string> = {}): Promise<RunningHost> {
  const home = tempDir('pelkrow-e2e-home-');
  const child: ChildProcess = spawn(TEST_HOST, [], {
    env: {
      ...process.env,
      PELKROW_HOME: home,
      PELKROW_REPO_ROOT: STANDIN_ROOT,
      PELKROW_NODE: STANDIN_NODE,
      ...env,
    },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout?.on('data', (chunk) => (output += String(chunk)));
  child.stderr?.on('data', (chunk) => (output += String(chunk)));
  let exitCode: number | null | undefined;
  const exited = new Promise<void>((resolve) =>
    child.once('exit', (code) => {
      exitCode = code;
      resolve();
    }),
  );

  const stop = async () => {
    if (exitCode === undefined) {
      child.stdin?.end();
      child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 10_000);
      await exited;
      clearTimeout(killer);
    }
    // The stand-in leaves with its input's end; its discovery file goes with it.
    await waitFor('the Supervisor to stop', () => (fs.existsSync(path.join(home, 'supervisor.json')) ? undefined : true));
    fs.rmSync(home, { recursive: true, force: true });
  };

  try {
    const sessionLink = await waitFor('the test host to print its session link', () => {
      if (exitCode !== undefined) throw new Error(`the test host ended (${exitCode}):\n${output}`);
      return /^session-link: (\S+)$/m.exec(output)?.[1];
    });
    return { home, sessionLink, origin: new URL(sessionLink).origin, output: () => output, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
