// The tab leader: a dashed line from where it stands to the right edge of its
// paragraph, standing for a dash run in the layout.

export const TAB_LEADER_ATTRIBUTE = "data-tab-leader";
export const TAB_LEADER_KIND = "dash";
const WORD_JOINER = "\u2060";

export function createTabLeader(document: Document): HTMLSpanElement {
  const leader = document.createElement("span");
  leader.setAttribute(TAB_LEADER_ATTRIBUTE, TAB_LEADER_KIND);
  leader.setAttribute("contenteditable", "false");
  leader.textContent = WORD_JOINER;
  return leader;
}

export function isTabLeader(element: Element): boolean {
  return element.getAttribute(TAB_LEADER_ATTRIBUTE) === TAB_LEADER_KIND;
}

/** The webview's insert-HTML command drops the editable state of inserted
 *  elements; leaders in the surface are made non-editable again. */
export function lockTabLeaders(surface: Element): void {
  for (const leader of Array.from(surface.querySelectorAll(`[${TAB_LEADER_ATTRIBUTE}="${TAB_LEADER_KIND}"]`))) {
    if (leader.getAttribute("contenteditable") !== "false") leader.setAttribute("contenteditable", "false");
  }
}
