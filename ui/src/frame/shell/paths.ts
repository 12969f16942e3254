// The user's folders as the shell knows them.
import { invoke } from "./bridge";

// The shell's number for the Downloads folder.
const DOWNLOAD_DIRECTORY = 7;

export function downloadDir(): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", { directory: DOWNLOAD_DIRECTORY });
}
