// A page that mounts the theme provider, for driving it in a real browser from tests.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { ThemeProvider, TokenStyle, useTheme, type ThemeContextValue } from "..";

declare global {
  interface Window {
    lookTheme?: ThemeContextValue;
  }
}

function Probe() {
  const theme = useTheme();
  window.lookTheme = theme;
  return <output id="probe">{`${theme.theme} ${theme.accent} ${theme.mascot ? "mascot" : "no-mascot"}`}</output>;
}

const root = document.getElementById("root");
if (root) {
  flushSync(() =>
    createRoot(root).render(
      <ThemeProvider>
        <TokenStyle />
        <Probe />
      </ThemeProvider>,
    ),
  );
}
