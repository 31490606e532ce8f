// The hash router: the page's only navigation state lives in `window.location.hash`.

export const VIEW_IDS = [
  'conversation',
  'agents',
  'inbox',
  'review',
  'models',
  'usage',
  'guests',
  'automations',
  'ship',
  'tickets',
  'settings',
  'appearance',
  'setup',
  'code',
] as const;
export type ViewId = (typeof VIEW_IDS)[number];

export interface CodeLocation {
  repo: string | null;
  path: string | null;
  line: number | null;
}

export interface Route {
  view: ViewId;
  taskId: string | null;
  /** Settings only: the settings page id. */
  section: string | null;
  /** Tickets only: the open ticket id. */
  ticket: string | null;
  /** Automations only: the open automation's name. */
  automation: string | null;
  /** Code only. */
  code: CodeLocation;
}

export type RouteInput = Pick<Route, 'view'> & Partial<Omit<Route, 'view' | 'code'>> & { code?: Partial<CodeLocation> };

const NO_CODE: CodeLocation = { repo: null, path: null, line: null };

/** A full route from the members that matter; the rest are none. */
export function makeRoute(input: RouteInput): Route {
  return {
    view: input.view,
    taskId: input.taskId ?? null,
    section: input.section ?? null,
    ticket: input.ticket ?? null,
    automation: input.automation ?? null,
    code: { ...NO_CODE, ...input.code },
  };
}

// Views reached by their bare path, in the order they are tested.
const PLAIN_VIEWS: readonly ViewId[] = [
  'agents',
  'inbox',
  'review',
  'appearance',
  'models',
  'usage',
  'settings',
  'setup',
  'guests',
  'ship',
];

const SECTION = /^[a-z][a-z-]{0,30}$/;
const LINE_SUFFIX = /#L(\d+)$/;

/** Percent-decoding that never fails: text that does not decode is kept as it stands. */
function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

function queryTask(query: string): string | null {
  try {
    const value = new URLSearchParams(query).get('task');
    return value === null || value === '' ? null : value;
  } catch {
    return null;
  }
}

/** The text after `prefix + "/"` when it is a single segment; "" for the bare prefix; null otherwise. */
function oneSegment(path: string, prefix: string): string | null {
  if (path === prefix) return '';
  if (!path.startsWith(`${prefix}/`)) return null;
  const rest = path.slice(prefix.length + 1);
  return rest.includes('/') ? null : rest;
}

export function parseRoute(hash: string): Route {
  let text = hash.startsWith('#') ? hash.slice(1) : hash;
  let line: number | null = null;
  const suffix = LINE_SUFFIX.exec(text);
  if (suffix !== null) {
    const value = Number(suffix[1]);
    line = Number.isSafeInteger(value) && value > 0 ? value : null;
    text = text.slice(0, suffix.index);
  }
  const mark = text.indexOf('?');
  const path = mark < 0 ? text : text.slice(0, mark);
  const query = mark < 0 ? '' : text.slice(mark + 1);

  if (path.startsWith('/tasks/')) {
    const id = path.slice('/tasks/'.length);
    if (id !== '' && !id.includes('/')) return makeRoute({ view: 'conversation', taskId: decodeSegment(id) });
  }

  const taskId = queryTask(query);
  if (path === '/mission') return makeRoute({ view: 'agents', taskId });
  if (path.startsWith('/settings/')) {
    const section = path.slice('/settings/'.length);
    if (SECTION.test(section)) return makeRoute({ view: 'settings', taskId, section });
  }
  const plain = PLAIN_VIEWS.find((view) => path === `/${view}`);
  if (plain !== undefined) return makeRoute({ view: plain, taskId });

  const ticket = oneSegment(path, '/tickets');
  if (ticket !== null) return makeRoute({ view: 'tickets', taskId, ticket: ticket === '' ? null : decodeSegment(ticket) });
  const automation = oneSegment(path, '/automations');
  if (automation !== null) {
    return makeRoute({ view: 'automations', taskId, automation: automation === '' ? null : decodeSegment(automation) });
  }

  if (path === '/code' || path.startsWith('/code/')) {
    const segments = path
      .slice('/code'.length)
      .split('/')
      .filter((segment) => segment !== '')
      .map(decodeSegment);
    const repo = segments[0] ?? null;
    const filePath = segments.length > 1 ? segments.slice(1).join('/') : null;
    return makeRoute({ view: 'code', taskId, code: { repo, path: filePath, line: filePath === null ? null : line } });
  }
  return makeRoute({ view: 'conversation' });
}

export function buildRoute(route: Route): string {
  const query = route.taskId !== null && route.taskId !== '' ? `?task=${encodeURIComponent(route.taskId)}` : '';
  switch (route.view) {
    case 'conversation':
      return route.taskId !== null && route.taskId !== '' ? `#/tasks/${encodeURIComponent(route.taskId)}` : '#/';
    case 'settings':
      return route.section !== null ? `#/settings/${route.section}${query}` : `#/settings${query}`;
    case 'automations':
      return `#/automations${route.automation !== null ? `/${encodeURIComponent(route.automation)}` : ''}${query}`;
    case 'tickets':
      return `#/tickets${route.ticket !== null ? `/${encodeURIComponent(route.ticket)}` : ''}${query}`;
    case 'code': {
      const { repo, path, line } = route.code;
      let text = '#/code';
      if (repo !== null) {
        text += `/${encodeURIComponent(repo)}`;
        if (path !== null) text += `/${path.split('/').map(encodeURIComponent).join('/')}`;
      }
      text += query;
      if (repo !== null && path !== null && line !== null) text += `#L${line}`;
      return text;
    }
    default:
      return `#/${route.view}${query}`;
  }
}

export function goToHash(hash: string): void {
  window.location.hash = hash;
}

export function codeRoute(repo: string | null, path: string | null, taskId: string | null = null): string {
  return buildRoute(makeRoute({ view: 'code', taskId, code: { repo, path } }));
}

/** Same route, as far as the screens can tell. */
export function sameRoute(a: Route, b: Route): boolean {
  return buildRoute(a) === buildRoute(b);
}
