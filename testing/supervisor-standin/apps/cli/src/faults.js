// Faults a test asks for through PELKROW_STANDIN_FAULTS (comma-separated names), so the
// console can be shown a Supervisor that answers badly:
//   workers-shape    GET /workers answers the bare slot list instead of its record
//   file-read-fails  file reads fail with a server error
//   file-read-text   file reads answer plain text instead of JSON
const active = new Set(
  (process.env.PELKROW_STANDIN_FAULTS ?? "")
    .split(",")
    .map((name) => name.trim())
    .filter((name) => name !== ""),
);

export function fault(name) {
  return active.has(name);
}
