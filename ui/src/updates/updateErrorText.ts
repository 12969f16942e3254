export const UPDATE_ERROR_FALLBACK = "Die Updatesuche konnte nicht abgeschlossen werden.";

// The text of a failure of the shell's updater, as it came.
export function updateErrorText(failure: unknown): string {
  if (failure instanceof Error) {
    if (failure.message.trim() !== "") return failure.message;
  } else if (typeof failure === "string" && failure.trim() !== "") {
    return failure;
  }
  return UPDATE_ERROR_FALLBACK;
}
