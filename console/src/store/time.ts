const TIMESTAMP = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?Z$/;

/**
 * Milliseconds since the epoch of a UTC timestamp text, keeping any finer fraction. Texts are not
 * compared as texts: "…:00Z" sorts after "…:00.5Z" although it is the earlier time.
 * Anything unreadable counts as the earliest time.
 */
export function timeOf(text: string | null | undefined): number {
  if (typeof text !== 'string') return Number.NEGATIVE_INFINITY;
  // Lists of hundreds of tasks are sorted and grouped on every change, reading the same texts again.
  const known = readTimes.get(text);
  if (known !== undefined) return known;
  const time = readTime(text);
  if (readTimes.size >= READ_TIMES_KEPT) readTimes.clear();
  readTimes.set(text, time);
  return time;
}

const READ_TIMES_KEPT = 10_000;
const readTimes = new Map<string, number>();

function readTime(text: string): number {
  const match = TIMESTAMP.exec(text);
  if (match === null) {
    const parsed = Date.parse(text);
    return Number.isNaN(parsed) ? Number.NEGATIVE_INFINITY : parsed;
  }
  const [, year, month, day, hour, minute, second, fraction] = match;
  const whole = Date.UTC(Number(year), Number(month) - 1, Number(day), Number(hour), Number(minute), Number(second));
  return fraction === undefined ? whole : whole + Number(fraction) * 1000;
}
