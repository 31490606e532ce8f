// A failed load in words: a refused request keeps its own message; an answer that does not fit
// the console's records names the first member at fault instead of dumping the check's report.
import { failureText } from './failure-text';
import type { Outside } from './outside-text';

interface Issue {
  path: readonly PropertyKey[];
  message: string;
  code?: string;
  keys?: readonly string[];
}

function issuesOf(error: unknown): readonly Issue[] | null {
  if (typeof error !== 'object' || error === null || !('issues' in error)) return null;
  const issues = (error as { issues: unknown }).issues;
  return Array.isArray(issues) && issues.length > 0 ? (issues as Issue[]) : null;
}

export function loadProblem(error: unknown): Outside {
  const issues = issuesOf(error);
  if (issues === null) return failureText(error);
  const first = issues[0];
  const path = first.path.map(String).join('.');
  const what = first.code === 'unrecognized_keys' && first.keys ? `unknown ${first.keys.length === 1 ? 'key' : 'keys'} ${first.keys.join(', ')}` : first.message;
  return `the Supervisor's answer does not fit this console (${path === '' ? 'answer' : path}: ${what})`;
}

/** The same promise, failing with `loadProblem`'s words, for loaders whose errors are shown as text. */
export function readableLoad<T>(promise: Promise<T>): Promise<T> {
  return promise.catch((error: unknown) => {
    throw new Error(loadProblem(error));
  });
}
