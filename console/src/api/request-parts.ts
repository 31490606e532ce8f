const PATH_PARAMETER = /:([A-Za-z_]\w*)/g;

export type PathParams = Readonly<Record<string, string | number | undefined>>;
export type QueryRecord = Readonly<Record<string, unknown>>;

/**
 * Puts the path parameters into a route path. A parameter that is missing, empty, "." or ".."
 * is refused: the URL parser would fold a dot segment into its parent and so reach another route.
 */
export function buildPath(path: string, params: PathParams = {}): string {
  return path.replace(PATH_PARAMETER, (_match, name: string) => {
    const value = Object.hasOwn(params, name) ? params[name] : undefined;
    const text = value === undefined || value === null ? '' : String(value);
    if (text === '' || text === '.' || text === '..') {
      throw new Error(`Missing path parameter "${name}"`);
    }
    return encodeURIComponent(text);
  });
}

/** The query string of a record: "" when no member has a value, else "?" and the form-encoded members. */
export function buildQuery(query: QueryRecord | undefined): string {
  if (query === undefined) return '';
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) {
    if (value !== undefined) search.append(key, String(value));
  }
  const text = search.toString();
  return text === '' ? '' : `?${text}`;
}
