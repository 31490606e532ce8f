import { z } from 'zod';
import { Timestamp } from './primitives';

export const CodeIndex = z.object({
  repo: z.string(),
  commit: z.string(),
  embeddingModel: z.string().nullable(),
  files: z.number().int().min(0),
  symbols: z.number().int().min(0),
  chunks: z.number().int().min(0),
  error: z.string().nullable(),
  builtAt: Timestamp,
  // True when the repository's head moved past `commit`.
  stale: z.boolean(),
  refreshing: z.boolean(),
});
export type CodeIndex = z.infer<typeof CodeIndex>;

/** Answer of getCodeIndex and refreshCodeIndex. */
export const CodeIndexAnswer = z.object({ index: CodeIndex.nullable() });
export type CodeIndexAnswer = z.infer<typeof CodeIndexAnswer>;

export const CodeSearchHit = z.object({
  path: z.string(),
  line: z.number().int().positive(),
  endLine: z.number().int().positive(),
  kind: z.enum(['symbol', 'chunk']),
  symbol: z.string().optional(),
  symbolKind: z.string().optional(),
  score: z.number(),
  preview: z.string(),
});
export type CodeSearchHit = z.infer<typeof CodeSearchHit>;

/** Files of a repository; those Git ignores are left out. */
export const RepoFileList = z.object({
  files: z.array(z.string()),
  truncated: z.boolean(),
});
export type RepoFileList = z.infer<typeof RepoFileList>;

export const RepoFile = z.object({
  path: z.string(),
  size: z.number().int().min(0),
  binary: z.boolean(),
  content: z.string(),
  truncated: z.boolean(),
});
export type RepoFile = z.infer<typeof RepoFile>;
