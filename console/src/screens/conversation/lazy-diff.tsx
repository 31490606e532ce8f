// The diff view is loaded only when a diff is shown, so the conversation's first paint does not
// wait for the syntax highlighter.
import { lazy, Suspense } from 'react';
import { Spinner } from '../../look';

const DiffView = lazy(() => import('../review/diff/diff-view').then((module) => ({ default: module.DiffView })));

export function LazyDiffView(props: { text: string; repo: string; taskId: string }) {
  return (
    <Suspense fallback={<Spinner label="Loading the diff" />}>
      <DiffView {...props} />
    </Suspense>
  );
}
