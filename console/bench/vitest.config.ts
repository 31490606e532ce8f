import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Benchmarks print figures and assert nothing; they run only on request:
//   npx vitest run --config bench/vitest.config.ts
export default defineConfig({
  test: {
    root: fileURLToPath(new URL('..', import.meta.url)),
    include: ['bench/**/*.bench.ts', 'bench/**/*.bench.tsx'],
    environment: 'node',
    testTimeout: 120_000,
  },
});
