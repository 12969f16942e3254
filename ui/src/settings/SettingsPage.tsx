// Stand-in until the settings pages are built: only the overview exists.
import { useEffect, useImperativeHandle } from "react";
import type { SettingsPageProps } from "./types";

export function SettingsPage({ onNestChange, ref }: SettingsPageProps) {
  useImperativeHandle(ref, () => ({ goBack: () => false }), []);
  useEffect(() => {
    onNestChange(false);
    return () => onNestChange(false);
  }, [onNestChange]);
  return <main className="page" data-page="settings" />;
}
