/** Entry point: mounts the shell into #app. */
// First, so that its worker starts before the rest of the script runs.
import './intl/warm';
import { mount } from 'svelte';
import './style/index.css';
import App from './shell/App.svelte';
import { inHost } from './host/detect';

// Opening the project starts with the file service: fetch its chunk while the shell mounts.
if (inHost()) void import('./host/fs');

mount(App, { target: document.getElementById('app')! });
