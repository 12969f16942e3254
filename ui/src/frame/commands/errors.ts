// The one rule by which a failed call becomes the message the user sees.
export function commandErrorText(failure: unknown, fallback: string): string {
  if (failure instanceof Error) {
    if (failure.message.trim() !== "") return failure.message;
  } else if (typeof failure === "string") {
    if (failure.trim() !== "") return failure;
  } else if (typeof failure === "object" && failure !== null && "message" in failure) {
    const value = (failure as { message?: unknown }).message;
    const text = value === undefined || value === null ? "" : String(value).trim();
    if (text !== "") return text;
  }
  return fallback;
}
