import { defineConfig } from 'vitest/config';

// Tests that start real processes: the stand-in Supervisor against the console's
// client, and the console in headless Chromium behind the shell's test host.
export default defineConfig({
  test: {
    include: ['e2e/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // A page under load (two cores, a build beside it) may take seconds to show a change.
    expect: { poll: { timeout: 10_000 } },
    // Each file starts its own servers; one at a time keeps the machine calm.
    fileParallelism: false,
  },
});
