import type { CheckStatus } from "../frame/commands/types";

// The word for a diagnostics status.
export function checkStatusLabel(status: CheckStatus | string): string {
  switch (status) {
    case "ok":
      return "OK";
    case "warn":
      return "Eingeschränkt";
    case "error":
      return "Fehler";
    default:
      return "Unbekannt";
  }
}

// The time of a diagnostics run in the local time zone, in Austrian form.
export function formatCheckedAt(checkedAt: string | null | undefined): string {
  if (checkedAt === null || checkedAt === undefined || checkedAt === "") return "—";
  return new Date(checkedAt).toLocaleString("de-AT");
}
