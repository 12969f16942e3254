// The contact entries of the contact page: configuration of the program,
// read from config/contacts.json when the page is built.
import entries from "../../../config/contacts.json";

export interface ContactEntry {
  name: string;
  description: string;
  email: string;
}

export const contactEntries: readonly ContactEntry[] = entries;
