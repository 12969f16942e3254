import type { Ref } from "react";
import type { Updater } from "../frame/updaterState";

export type SettingsSubPage = "root" | "stammdaten" | "mitarbeiter" | "mitarbeiter-form" | "kontakt" | "system";

// What App calls on the settings page: one level up among its sub-pages;
// false when the overview is showing and nothing was done.
export interface SettingsHandle {
  goBack: () => boolean;
}

export interface SettingsPageProps {
  updater: Updater;
  onNestChange: (nested: boolean) => void;
  ref?: Ref<SettingsHandle>;
}
