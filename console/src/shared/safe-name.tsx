// A name or a line from outside (a path, a task title, a line of code), isolated from the text
// around it, cut to a name's length, and with its direction controls shown as marked escapes.
import { bidiEscape, bidiRuns } from './bidi';
import { clipName } from './bounded-text';

/** The text with its controls as marked escapes, not isolated (for parts of one name). */
export function BidiText({ text }: { text: string }) {
  const runs = bidiRuns(text);
  if (runs.length <= 1 && (runs.length === 0 || !runs[0]!.control)) return <>{text}</>;
  return (
    <>
      {runs.map((run, index) =>
        run.control ? (
          <span key={index} className="bidi-mark" title="Direction control">
            {bidiEscape(run.text)}
          </span>
        ) : (
          run.text
        ),
      )}
    </>
  );
}

export function SafeName({ text, className }: { text: string; className?: string }) {
  return (
    <bdi className={className === undefined ? 'safe-name' : `safe-name ${className}`}>
      <BidiText text={clipName(text)} />
    </bdi>
  );
}
