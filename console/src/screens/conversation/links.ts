// Which addresses from the Supervisor's data the page may turn into links.
import { artifactContentUrl } from '../../api/connection';
import { withoutBidiControls } from '../../shared/bidi';

/** The address when it is an absolute http or https URL; anything else stays text. */
export function webLink(url: string | null | undefined): string | null {
  if (typeof url !== 'string') return null;
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? parsed.href : null;
  } catch {
    return null;
  }
}

/** Media types the page may open in a tab of its own origin; anything else could run there. */
const VIEWABLE_TYPES = new Set(['image/png', 'image/jpeg', 'image/webp', 'image/gif', 'text/plain']);

export function isViewableMediaType(mediaType: string): boolean {
  return VIEWABLE_TYPES.has(mediaType.split(';')[0].trim().toLowerCase());
}

export type ArtifactLink = { kind: 'open'; href: string } | { kind: 'download'; href: string; name: string } | null;

/** How an artifact is offered: opened in a new tab, saved under its name, or not at all. */
export function artifactLink(artifact: { id: string; name: string; mediaType: string }): ArtifactLink {
  const href = artifactContentUrl(artifact.id);
  if (href === null) return null;
  if (isViewableMediaType(artifact.mediaType)) return { kind: 'open', href };
  // Saved under its name without direction controls, so the file's type reads as it is.
  const name = withoutBidiControls(artifact.name).split(/[\\/]/).pop() || 'artifact';
  return { kind: 'download', href, name };
}
