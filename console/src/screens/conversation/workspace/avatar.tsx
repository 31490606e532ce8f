// A small square with an initial, tinted by who it stands for.
export type AvatarTint = 'local' | 'claude' | 'other' | 'warning' | 'success' | 'neutral';

export function Avatar({ initial, tint, label, small = false }: { initial: string; tint: AvatarTint; label?: string; small?: boolean }) {
  const classes = ['avatar', small ? 'avatar--sm' : null, tint === 'neutral' ? null : `avatar--${tint}`].filter(Boolean).join(' ');
  return (
    <span className={classes} role={label ? 'img' : undefined} aria-label={label} aria-hidden={label ? undefined : true} title={label}>
      {initial}
    </span>
  );
}

/** The first character of a name, in upper case ("?" for none). */
export function initialOf(name: string): string {
  const first = Array.from(name.trim())[0];
  return first === undefined ? '?' : first.toUpperCase();
}
