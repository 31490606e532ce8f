import { z } from 'zod';
import { Timestamp } from './primitives';
import { FileProblem } from './roster';

export const KnowledgeSource = z.enum(['repo', 'user']);
export type KnowledgeSource = z.infer<typeof KnowledgeSource>;

const triggerPaths = z.array(z.string().trim().min(1).max(300)).max(50);
const triggerWords = z.array(z.string().trim().min(1).max(100)).max(50);

/** When a note applies. */
export const KnowledgeTriggers = z.object({
  paths: triggerPaths.default([]),
  keywords: triggerWords.default([]),
  labels: triggerWords.default([]),
});
export type KnowledgeTriggers = z.infer<typeof KnowledgeTriggers>;

export const KnowledgeNote = z.object({
  id: z.string(),
  title: z.string(),
  text: z.string(),
  source: KnowledgeSource,
  repo: z.string().nullable(),
  file: z.string(),
  triggers: KnowledgeTriggers,
});
export type KnowledgeNote = z.infer<typeof KnowledgeNote>;

export const KnowledgeList = z.object({
  notes: z.array(KnowledgeNote),
  errors: z.array(FileProblem),
});
export type KnowledgeList = z.infer<typeof KnowledgeList>;

export const KnowledgeNoteRequest = z.object({
  text: z.string().trim().min(1).max(4000),
  title: z.string().trim().min(1).max(120).optional(),
  repo: z.string().trim().min(1).optional(),
  // Only the trigger lists given are sent; none is filled in.
  triggers: z
    .object({
      paths: triggerPaths.optional(),
      keywords: triggerWords.optional(),
      labels: triggerWords.optional(),
    })
    .optional(),
  // The id of the suggestion the note comes from.
  suggestion: z.string().min(1).optional(),
});
export type KnowledgeNoteRequest = z.infer<typeof KnowledgeNoteRequest>;

/** A correction the user gave a task. */
export const Correction = z.object({
  id: z.string(),
  text: z.string(),
  kind: z.enum(['steer', 'rejection']),
  taskId: z.string().nullable(),
  repo: z.string().nullable(),
  at: Timestamp,
});
export type Correction = z.infer<typeof Correction>;

/** Corrections given three or more times, proposed as a note. */
export const KnowledgeSuggestion = z.object({
  id: z.string(),
  text: z.string(),
  repo: z.string().nullable(),
  corrections: z.array(Correction),
});
export type KnowledgeSuggestion = z.infer<typeof KnowledgeSuggestion>;

export const KnowledgeSuggestions = z.object({ suggestions: z.array(KnowledgeSuggestion) });
export type KnowledgeSuggestions = z.infer<typeof KnowledgeSuggestions>;
