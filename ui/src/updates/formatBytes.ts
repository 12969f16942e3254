const MEGABYTE = 1024 * 1024;

// A byte count for the download line: whole kilobytes below one megabyte,
// megabytes with one decimal from there on.
export function formatBytes(bytes: number): string {
  if (bytes < MEGABYTE) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / MEGABYTE).toFixed(1)} MB`;
}
