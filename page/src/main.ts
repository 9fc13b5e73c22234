// Entry point: read the saved settings and start the page.
import { loadSettings, safeLocalStorage } from './model/settings';
import { Controller } from './app/controller';
import { installShortcuts } from './app/shortcuts';

function start(): void {
  const storage = safeLocalStorage();
  const controller = new Controller(loadSettings(storage), storage);
  controller.mount(document.body);
  installShortcuts(controller);
  // Read by the benchmark only.
  (window as unknown as { larkspan: Controller }).larkspan = controller;
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
else start();
