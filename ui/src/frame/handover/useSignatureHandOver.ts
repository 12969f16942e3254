import { useCallback, useRef, useState } from "react";
import { openPdfInSignatureApp } from "./openPdfInSignatureApp";

const HAND_OVER_FALLBACK = "Die PDF konnte nicht in cyberDOC geöffnet werden.";

export interface SignatureHandOver {
  /** A hand-over is running. */
  handingOver: boolean;
  /** The text of the failed hand-over; the dialog shows while it is set. */
  message: string | null;
  /** Hands the PDF over; a failure sets `message` and keeps the path for `retry`. */
  handOver: (path: string) => Promise<void>;
  /** Hands the last failed PDF over again, unless a hand-over is running. */
  retry: () => void;
  /** Closes the dialog. */
  dismiss: () => void;
}

// The hand-over of a produced PDF to the signature application with its
// failure dialog and retry, as the bank signature and merge pages offer it.
export function useSignatureHandOver(signatureAppId: string): SignatureHandOver {
  const [handingOver, setHandingOver] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [retryPath, setRetryPath] = useState<string | null>(null);
  const running = useRef(false);

  const handOver = useCallback(
    async (path: string) => {
      running.current = true;
      setHandingOver(true);
      setMessage(null);
      setRetryPath(path);
      try {
        await openPdfInSignatureApp(path, signatureAppId);
        setRetryPath(null);
      } catch (failure) {
        const text = failure instanceof Error ? failure.message : "";
        setMessage(text.trim() !== "" ? text : HAND_OVER_FALLBACK);
      } finally {
        running.current = false;
        setHandingOver(false);
      }
    },
    [signatureAppId],
  );

  const retry = () => {
    if (retryPath !== null && !running.current) void handOver(retryPath);
  };

  const dismiss = useCallback(() => setMessage(null), []);

  return { handingOver, message, handOver, retry, dismiss };
}
