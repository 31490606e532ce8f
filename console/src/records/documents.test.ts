import { describe, expect, it } from 'vitest';
import { DocumentBlock, DocumentPage, ExtractedDocument, SourceAnchor } from './documents';

const page = { page: 1, chars: 10, garbledRatio: 0, hasTables: false, method: 'text', needsVision: false };
const anchor = { file: 'a.pdf', page: 1 };
const doc = {
  schemaVersion: 1,
  source: { name: 'a.pdf', mediaType: 'application/pdf', sha256: 'a'.repeat(64), size: 3 },
  extractor: { id: 'pdf', version: '1' },
  metadata: {},
  pages: [page],
  blocks: [{ kind: 'heading', level: 1, text: 'Title', anchor }],
  notes: [],
};

describe('document records', () => {
  it.each([
    ['a whole document', ExtractedDocument, doc, true],
    ['schema version 2', ExtractedDocument, { ...doc, schemaVersion: 2 }, false],
    ['an unnamed source member', ExtractedDocument, { ...doc, source: { ...doc.source, path: '/x' } }, false],
    ['an upper-case sha256', ExtractedDocument, { ...doc, source: { ...doc.source, sha256: 'A'.repeat(64) } }, false],
    ['garbledRatio 1', DocumentPage, { ...page, garbledRatio: 1 }, true],
    ['garbledRatio 1.2', DocumentPage, { ...page, garbledRatio: 1.2 }, false],
    ['width 0', DocumentPage, { ...page, width: 0 }, false],
    ['page 0', DocumentPage, { ...page, page: 0 }, false],
    ['an unnamed page member', DocumentPage, { ...page, ocr: true }, false],
    ['a full anchor', SourceAnchor, { ...anchor, bbox: [0, 0, 1, 1], lines: [1, 2], time: [0, 1.5], cellRange: 'A1:B2', section: 's' }, true],
    ['an unnamed anchor member', SourceAnchor, { ...anchor, column: 3 }, false],
    ['a three-number bbox', SourceAnchor, { ...anchor, bbox: [0, 0, 1] }, false],
    ['line 0', SourceAnchor, { ...anchor, lines: [0, 2] }, false],
    ['a negative time', SourceAnchor, { ...anchor, time: [-1, 2] }, false],
    ['heading level 7', DocumentBlock, { kind: 'heading', level: 7, text: 'x', anchor }, false],
    ['a block without kind', DocumentBlock, { text: 'x', anchor }, false],
    ['a block without anchor', DocumentBlock, { kind: 'paragraph', text: 'x' }, false],
    ['a table with formulas', DocumentBlock, { kind: 'table', rows: [['1']], formulas: { A1: '=1' }, anchor }, true],
  ] as const)('%s', (_, schema, value, ok) => {
    expect(schema.safeParse(value).success).toBe(ok);
  });
});
