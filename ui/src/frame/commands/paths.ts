// Path helpers. The page proposes paths with forward slashes on every
// platform; the shell's dialogs accept both separators.

export function defaultSavePath(folder: string, fileName: string): string {
  const trimmed = folder.trim();
  if (trimmed === "") return fileName;
  return trimmed.replace(/[\\/]+$/, "") + "/" + fileName;
}

export function fileNameFromPath(path: string): string {
  const segments = path.split(/[\\/]/).filter((segment) => segment !== "");
  return segments.length > 0 ? segments[segments.length - 1] : path;
}
