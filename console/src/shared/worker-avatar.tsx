export type AvatarTone = 'claude' | 'local' | 'other' | 'warning' | 'success' | 'neutral';

export interface WorkerAvatarProps {
  role: string;
  glyph?: string | null;
  tone: AvatarTone;
  size?: 'md' | 'sm';
}

/** A worker's round badge: its glyph, else the first letter of its role. Decoration only. */
export function WorkerAvatar({ role, glyph, tone, size = 'md' }: WorkerAvatarProps) {
  const shown = glyph !== null && glyph !== undefined && glyph !== '' ? glyph : role.trim().charAt(0).toUpperCase() || '?';
  return (
    <span className={`avatar avatar--${tone} avatar--${size}`} aria-hidden="true">
      {shown}
    </span>
  );
}
