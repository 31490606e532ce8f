/** A failure's message where the user acted, as an alert; nothing without one. */
export function ErrorLine({ message, className }: { message: string | null; className?: string }) {
  if (message === null) return null;
  return (
    <p className={className === undefined ? 'tone-danger' : `${className} tone-danger`} role="alert">
      {message}
    </p>
  );
}
