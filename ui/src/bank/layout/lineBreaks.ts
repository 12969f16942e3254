// A line break (`br`) inside a paragraph ends the line there, as the editor
// shows it. The paragraph keeps it as this character in its text: text nodes
// never contribute one, because their own line breaks are read before.
import type { TextRun } from "./types";

export const LINE_BREAK_MARK = "\n";

/** The paragraph's runs cut at its line breaks: one list of runs per line. */
export function splitAtLineBreaks(runs: readonly TextRun[]): TextRun[][] {
  const lines: TextRun[][] = [[]];
  for (const run of runs) {
    run.text.split(LINE_BREAK_MARK).forEach((part, index) => {
      if (index > 0) lines.push([]);
      if (part !== "") lines[lines.length - 1].push({ style: run.style, text: part });
    });
  }
  return lines;
}
