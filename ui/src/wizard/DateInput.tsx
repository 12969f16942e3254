// The birth-date input: digits only, the dots set by the mask (a dot typed
// behind a day or month of one digit pads it), the caret kept behind the
// digit just typed.
import { useRef, type ChangeEvent, type InputHTMLAttributes } from "react";
import { maskDateInput } from "./dates";
import { TextInput } from "./fields";

export interface DateInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange"> {
  value: string;
  onChange: (value: string) => void;
}

function isDeletion(event: ChangeEvent<HTMLInputElement>): boolean {
  const inputType = (event.nativeEvent as InputEvent).inputType;
  return typeof inputType === "string" && inputType.startsWith("delete");
}

export function DateInput({ value, onChange, ...rest }: DateInputProps) {
  const frame = useRef<number | null>(null);

  function handleChange(event: ChangeEvent<HTMLInputElement>) {
    const input = event.target;
    const text = input.value;
    const caret = input.selectionStart ?? text.length;
    const deleting = isDeletion(event);
    const { text: masked, caret: position } = maskDateInput(text, caret, deleting);
    onChange(masked);
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      if (document.activeElement === input) input.setSelectionRange(position, position);
    });
  }

  return (
    <TextInput {...rest} value={value} onChange={handleChange} placeholder="TT.MM.JJJJ" inputMode="numeric" />
  );
}
