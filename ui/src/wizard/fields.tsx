// The labelled field, the text input and the text area of the page's forms.
import { useId, type InputHTMLAttributes, type ReactNode, type TextareaHTMLAttributes } from "react";

// What a field gives its control when the control is drawn through a
// function: the control is named by the caption alone, and an error makes it
// invalid, described by the error's text and drawn with the invalid frame.
export interface ControlMarks {
  "aria-labelledby": string;
  "aria-invalid": true | undefined;
  "aria-describedby": string | undefined;
  // "input-invalid" while there is an error.
  className: string | undefined;
}

export interface FieldProps {
  label: string;
  hint?: string;
  // A message about the control's value, shown below it in the danger colour.
  error?: string;
  children: ReactNode | ((marks: ControlMarks) => ReactNode);
}

// One label element: a click on the caption goes to the control.
export function Field({ label, hint, error, children }: FieldProps) {
  const id = useId();
  const labelId = `${id}-label`;
  const hintId = `${id}-hint`;
  const errorId = `${id}-error`;
  const described = [hint ? hintId : "", error ? errorId : ""].filter((part) => part !== "").join(" ");
  const marks: ControlMarks = {
    "aria-labelledby": labelId,
    "aria-invalid": error ? true : undefined,
    "aria-describedby": described !== "" ? described : undefined,
    className: error ? "input-invalid" : undefined,
  };
  return (
    <label className="field">
      <span className="field-label" id={labelId}>
        {label}
      </span>
      {typeof children === "function" ? children(marks) : children}
      {hint ? (
        <span className="field-hint" id={hintId}>
          {hint}
        </span>
      ) : null}
      {error ? (
        <span className="field-error-text" id={errorId}>
          {error}
        </span>
      ) : null}
    </label>
  );
}

// The class list of a control with the invalid frame when its marks ask for it.
export function controlClass(base: string, marks: Pick<ControlMarks, "className">): string {
  return marks.className ? `${base} ${marks.className}` : base;
}

export function TextInput({ className, ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return <input className={className ? `input ${className}` : "input"} {...rest} />;
}

export function TextArea({ className, ...rest }: TextareaHTMLAttributes<HTMLTextAreaElement>) {
  return <textarea className={className ? `input textarea ${className}` : "input textarea"} {...rest} />;
}
