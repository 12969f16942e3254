import { WandSparkles } from "lucide-react";
import { Button } from "../frame/Button";
import { Field, TextArea } from "./fields";

export interface PersonRawImportProps {
  rawText: string | undefined;
  onChange: (rawText: string) => void;
  onParse: () => void;
}

// The person's own free text and the button that reads it.
export function PersonRawImport({ rawText, onChange, onParse }: PersonRawImportProps) {
  return (
    <div className="person-raw-import">
      <Field label="Freitext für diese Person">
        <TextArea
          rows={4}
          placeholder="Optional: einzelne Partei hier einfügen und Details herausfiltern"
          value={rawText ?? ""}
          onChange={(event) => onChange(event.target.value)}
        />
      </Field>
      <Button icon={<WandSparkles size={17} aria-hidden="true" />} onClick={onParse}>
        Details herausfiltern
      </Button>
    </div>
  );
}
