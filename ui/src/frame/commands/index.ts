export * from "./client";
export { commandErrorText } from "./errors";
export { formatNotaryName } from "./notary";
export { defaultSavePath, fileNameFromPath } from "./paths";
export { isWindowsPlatform } from "./platform";
export {
  defaultIntegrations,
  getSignatureApp,
  getTextProfile,
  signatureApps,
  textProfiles,
} from "./registries";
export type { PlatformId, SignatureApp, TextProfile } from "./registries";
export type * from "./types";
