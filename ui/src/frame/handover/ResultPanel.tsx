import type { FileResult } from "../commands/types";

export interface ResultPanelProps {
  result?: FileResult | FileResult[] | null;
}

// The files that a command produced. The message and the warning wrap, so
// that every word of them can be read.
export function ResultPanel({ result }: ResultPanelProps) {
  if (result === undefined || result === null) return null;
  const results = Array.isArray(result) ? result : [result];
  return (
    <section className="result-panel" aria-live="polite">
      {results.map((entry) => (
        <div className="result-row" key={entry.filePath}>
          <div>
            <strong>{entry.fileName}</strong>
            <span className="result-message">{entry.message}</span>
            {entry.warning ? <span className="result-warning">{entry.warning}</span> : null}
          </div>
        </div>
      ))}
    </section>
  );
}
