import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./fonts/fonts.css";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <h1>Pelkrow</h1>
    </StrictMode>,
  );
}
