import { createRoot } from "react-dom/client";
import { App } from "./frame/App";
import { ThemeProvider } from "./theme/ThemeProvider";
import "./theme/styles.css";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <ThemeProvider>
      <App />
    </ThemeProvider>,
  );
}
