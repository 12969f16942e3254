// Stretches every tab leader of the surface to 1 px before the right content
// edge of its paragraph.
import { TAB_LEADER_ATTRIBUTE, TAB_LEADER_KIND } from "./tabLeader";

export function layoutLeaders(surface: HTMLElement): void {
  const leaders = Array.from(
    surface.querySelectorAll<HTMLElement>(`[${TAB_LEADER_ATTRIBUTE}="${TAB_LEADER_KIND}"]`),
  );
  // All to zero first, so that each one starts where the text before it ends.
  for (const leader of leaders) leader.style.width = "0px";
  const view = surface.ownerDocument.defaultView;
  for (const leader of leaders) {
    const paragraph = (leader.parentElement?.closest("p, li") as HTMLElement | null) ?? surface;
    const holder = surface.contains(paragraph) ? paragraph : surface;
    const box = holder.getBoundingClientRect();
    const style = view?.getComputedStyle(holder);
    const padding = Number.parseFloat(style?.paddingRight ?? "0") || 0;
    const border = Number.parseFloat(style?.borderRightWidth ?? "0") || 0;
    const edge = box.right - padding - border;
    const width = edge - leader.getBoundingClientRect().left - 1;
    leader.style.width = `${width > 0 ? width : 0}px`;
  }
}
