// Builds a test page's script (and its style sheet) for driving screen components in Chromium.
import { build } from 'vite';

export interface BuiltPage {
  script: string;
  css: string;
}

/** The entry bundled as one production IIFE, with any style sheet it imports. */
export async function bundlePage(entry: string): Promise<BuiltPage> {
  const result = await build({
    configFile: false,
    mode: 'production',
    logLevel: 'silent',
    define: { 'process.env.NODE_ENV': '"production"' },
    // Vitest runs with NODE_ENV "test", which would otherwise pick the development JSX runtime.
    oxc: { jsx: { runtime: 'automatic', development: false } },
    build: { write: false, minify: true, cssCodeSplit: false, lib: { entry, formats: ['iife'], name: 'testPage' } },
  });
  let script = '';
  let css = '';
  for (const output of Array.isArray(result) ? result : [result]) {
    if (!('output' in output)) continue;
    for (const item of output.output) {
      if (item.type === 'chunk') script = item.code;
      else if (item.fileName.endsWith('.css')) css = String(item.source);
    }
  }
  if (script === '') throw new Error(`no script built from ${entry}`);
  return { script, css };
}
