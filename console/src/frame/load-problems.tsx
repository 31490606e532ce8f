import type { LoadName } from '../store';
import { useStoreSelector } from '../store';
import { loadProblem } from '../shared/load-problem';
import { OutsideText } from '../shared/outside-text';

const LIST_NAMES: Record<LoadName, string> = {
  tasks: 'The task list',
  approvals: 'The approvals',
  windows: 'The Claude usage windows',
  endpoints: 'The model endpoints',
  repos: 'The repos',
  qualifications: 'The model self-tests',
  killSwitch: 'The stop-all switch',
  preset: 'The routing preset',
};

/** The lists the Supervisor answered but this console could not read; what was shown before stays. */
export function LoadProblems() {
  const problems = useStoreSelector((state) => state.loadProblems);
  const entries = Object.entries(problems) as [LoadName, Error][];
  if (entries.length === 0) return null;
  return (
    <div className="app__problems" role="alert" aria-label="Unreadable answers">
      {entries.map(([name, error]) => (
        <p key={name} className="app__problem">
          {LIST_NAMES[name]} could not be read: <OutsideText as="span" text={loadProblem(error)} />
        </p>
      ))}
    </div>
  );
}
