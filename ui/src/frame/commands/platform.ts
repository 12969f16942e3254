interface NavigatorWithHints extends Navigator {
  userAgentData?: { platform?: string };
}

function platformText(): string {
  const nav = navigator as NavigatorWithHints;
  const hinted = nav.userAgentData?.platform;
  if (typeof hinted === "string" && hinted !== "") return hinted;
  if (typeof nav.platform === "string" && nav.platform !== "") return nav.platform;
  return nav.userAgent ?? "";
}

// Whether the page runs on Windows: the hand-over to the signature
// application and the updates exist only there.
export function isWindowsPlatform(): boolean {
  return /win/i.test(platformText());
}
