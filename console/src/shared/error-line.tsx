import { OutsideText, type Outside } from './outside-text';

/** A failure's message where the user acted, as an alert; nothing without one. It is often the Supervisor's own text. */
export function ErrorLine({ message, className }: { message: Outside | null; className?: string }) {
  if (message === null) return null;
  return (
    <p className={className === undefined ? 'tone-danger' : `${className} tone-danger`} role="alert">
      <OutsideText as="span" text={message} />
    </p>
  );
}
