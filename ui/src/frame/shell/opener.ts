// Opens an address (mailto, tel, http, https) with the system's program.
import { invoke } from "./bridge";

export function openUrl(url: string): Promise<null> {
  return invoke<null>("plugin:opener|open_url", { url });
}

export function revealItemInDir(path: string): Promise<null> {
  return invoke<null>("plugin:opener|reveal_item_in_dir", { path });
}
