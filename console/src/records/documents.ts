import { z } from 'zod';
import { Sha256 } from './primitives';

// The record in which a file extractor hands over a document's text. Every
// block points back to where in the source it came from.

export const SourceAnchor = z.strictObject({
  file: z.string(),
  page: z.int().positive().optional(),
  bbox: z.tuple([z.number(), z.number(), z.number(), z.number()]).optional(),
  cellRange: z.string().optional(),
  lines: z.tuple([z.int().positive(), z.int().positive()]).optional(),
  section: z.string().optional(),
  time: z.tuple([z.number().min(0), z.number().min(0)]).optional(),
});
export type SourceAnchor = z.infer<typeof SourceAnchor>;

export const DocumentBlock = z.discriminatedUnion('kind', [
  z.object({ kind: z.literal('heading'), anchor: SourceAnchor, level: z.int().min(1).max(6), text: z.string() }),
  z.object({ kind: z.literal('paragraph'), anchor: SourceAnchor, text: z.string() }),
  z.object({ kind: z.literal('list'), anchor: SourceAnchor, ordered: z.boolean(), items: z.array(z.string()) }),
  z.object({
    kind: z.literal('table'),
    anchor: SourceAnchor,
    rows: z.array(z.array(z.string())),
    formulas: z.record(z.string(), z.string()).optional(),
  }),
  z.object({ kind: z.literal('figure'), anchor: SourceAnchor, caption: z.string().optional() }),
  z.object({ kind: z.literal('code'), anchor: SourceAnchor, language: z.string().optional(), text: z.string() }),
]);
export type DocumentBlock = z.infer<typeof DocumentBlock>;

export const ExtractionMethod = z.enum(['text', 'ocr', 'vision', 'none']);
export type ExtractionMethod = z.infer<typeof ExtractionMethod>;

export const DocumentPage = z.strictObject({
  page: z.int().positive(),
  width: z.number().positive().optional(),
  height: z.number().positive().optional(),
  chars: z.int().min(0),
  garbledRatio: z.number().min(0).max(1),
  hasTables: z.boolean(),
  method: ExtractionMethod,
  needsVision: z.boolean(),
});
export type DocumentPage = z.infer<typeof DocumentPage>;

export const ExtractedDocument = z.strictObject({
  schemaVersion: z.literal(1),
  source: z.strictObject({
    name: z.string(),
    mediaType: z.string(),
    sha256: Sha256,
    size: z.int().min(0),
  }),
  extractor: z.strictObject({
    id: z.string(),
    version: z.string(),
  }),
  metadata: z.record(z.string(), z.string()),
  pages: z.array(DocumentPage),
  blocks: z.array(DocumentBlock),
  notes: z.array(z.string()),
});
export type ExtractedDocument = z.infer<typeof ExtractedDocument>;
