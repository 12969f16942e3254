import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Button, type ButtonVariant } from "./Button";

describe("Button", () => {
  it.each<[ButtonVariant | undefined, string | undefined, string]>([
    ["primary", undefined, "button button-primary"],
    ["secondary", undefined, "button button-secondary"],
    [undefined, undefined, "button button-secondary"],
    ["ghost", undefined, "button button-ghost"],
    ["danger", undefined, "button button-danger"],
    ["primary", "wide", "button button-primary wide"],
    ["ghost", "  ", "button button-ghost"],
    ["danger", "a b", "button button-danger a b"],
  ])("variant %j with classes %j", (variant, className, expected) => {
    render(
      <Button variant={variant} className={className}>
        Los
      </Button>,
    );
    expect(screen.getByRole("button", { name: "Los" }).className).toBe(expected);
  });

  it("is a native button of type button by default and passes its other properties on", async () => {
    const onClick = vi.fn();
    render(
      <Button icon={<svg data-testid="icon" />} aria-label="Weiter" title="Weiter gehen" onClick={onClick}>
        Weiter
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Weiter" });
    expect(button).toHaveAttribute("type", "button");
    expect(button).toHaveAttribute("title", "Weiter gehen");
    expect(screen.getByTestId("icon").parentElement).toHaveClass("button-icon");
    expect(button.firstElementChild).toHaveClass("button-icon");
    await userEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it("keeps a given type and does not fire while disabled", async () => {
    const onClick = vi.fn();
    render(
      <Button type="submit" disabled onClick={onClick}>
        Senden
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Senden" });
    expect(button).toHaveAttribute("type", "submit");
    expect(button.querySelector(".button-icon")).toBeNull();
    await userEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
  });
});
